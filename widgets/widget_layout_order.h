#pragma once
// The widgets of a manager's trees in tree order, each parent before its
// subtree, so the layout pass walks an array instead of chasing links.
//
// Every change of the trees' links makes the order stale. It is rebuilt
// only once the trees stayed the same from one layout pass to the next, so
// a tree being built (every child laid out as it is added) keeps the linked
// walk instead of paying a rebuild per child; and never while a pass walks
// it, so a pass reads nodes that stay put.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "widgets/widget_rect.h"

namespace zrn {

class Widget;

class WidgetLayoutOrder {
 public:
  // A widget's layout inputs are copied here as it stores them, so the
  // pass reads the widgets' memory only to write their rectangles.
  struct Node {
    WidgetRect stored;
    WidgetRect rect;  // as laid out, the same as the widget's
    uint32_t flags;
    int32_t parent;  // the parent's node, -1 for a root
    int32_t end;     // one past the subtree's last node
    // Holds a handler or can react to the update event itself, as of the
    // handler epoch the order was last refreshed at.
    bool listens;
    bool hooked;  // OnUpdate may do something
    Widget* widget;
  };

  // Versions start at 1 and skip 0, the stamp of a widget never placed.
  void NoteTreeChange() {
    if (++treeVersion_ == 0) treeVersion_ = 1;
  }
  uint32_t TreeVersion() const { return treeVersion_; }
  // The node of widget when the order is current (rebuilt from roots if it
  // may be, its listeners refreshed for the manager's handler epoch); -1
  // sends the caller to the linked walk.
  int32_t NodeOf(const Widget& widget, Widget* roots, uint32_t handlerEpoch);
  const Node& operator[](int32_t index) const { return nodes_[static_cast<size_t>(index)]; }
  // Copies the widget's flags and stored rectangle into its node.
  void Refresh(const Widget& widget);
  // Copies the rectangle a linked walk laid the widget out at.
  void RefreshRect(const Widget& widget);
  // The nodes a pass lays out; they stay put while it runs.
  Node* Nodes() { return nodes_.data(); }

  // Brackets a pass over the nodes.
  void BeginPass() { ++passes_; }
  void EndPass() { --passes_; }

 private:
  void Rebuild(Widget* roots);
  bool Holds(const Widget& widget) const;
  void RefreshListeners();

  std::vector<Node> nodes_;
  uint32_t treeVersion_ = 1;
  uint32_t builtVersion_ = 0;
  uint32_t lastAskedVersion_ = 0;
  uint32_t handlerEpoch_ = 0;
  int32_t passes_ = 0;
};

}  // namespace zrn
