/*
 * Keeps an array copy of the widget trees and decides when a layout pass may walk it. Rebuild
 * stamps each widget with its index and the built version; Holds compares that stamp, so the
 * refresh calls pass over widgets the last build did not place.
 */
#include "widgets/widget_layout_order.h"

#include "widgets/widget.h"

namespace zrn {

int32_t WidgetLayoutOrder::NodeOf(const Widget& widget, Widget* roots, uint32_t handlerEpoch) {
  if (builtVersion_ != treeVersion_) {
    // With version 5 built and the trees at 6, the first call records 6 and answers -1; a second
    // call still at 6 rebuilds.
    const bool settled = lastAskedVersion_ == treeVersion_;
    lastAskedVersion_ = treeVersion_;
    if (!settled || passes_ > 0) return -1;
    Rebuild(roots);
    handlerEpoch_ = handlerEpoch;
  }
  if (handlerEpoch_ != handlerEpoch) {
    if (passes_ > 0) return -1;
    // Both versions are equal here, so the nodes' widget pointers match the current trees.
    RefreshListeners();
    handlerEpoch_ = handlerEpoch;
  }
  return Holds(widget) ? widget.LayoutNode() : -1;
}

bool WidgetLayoutOrder::Holds(const Widget& widget) const {
  // Before the first build, stamp 0 would equal builtVersion_ and index an empty array.
  return builtVersion_ != 0 && widget.LayoutStamp() == builtVersion_;
}

void WidgetLayoutOrder::Refresh(const Widget& widget) {
  if (!Holds(widget)) return;
  Node& node = nodes_[static_cast<size_t>(widget.LayoutNode())];
  node.stored = widget.StoredRect();
  node.flags = widget.StoredFlags();
}

void WidgetLayoutOrder::RefreshRect(const Widget& widget) {
  if (Holds(widget)) nodes_[static_cast<size_t>(widget.LayoutNode())].rect = widget.GetRect();
}

void WidgetLayoutOrder::RefreshListeners() {
  for (Node& node : nodes_) node.listens = node.widget->TakesUpdateEvents();
}

// Pre-order over the root list without a stack: down the first children,
// then on to the next sibling of the nearest widget that has one.
void WidgetLayoutOrder::Rebuild(Widget* roots) {
  nodes_.clear();
  builtVersion_ = treeVersion_;
  for (Widget* root = roots; root != nullptr; root = root->GetSibling()) {
    Widget* at = root;
    int32_t parent = -1;
    for (;;) {
      const auto index = static_cast<int32_t>(nodes_.size());
      nodes_.push_back({at->StoredRect(), at->GetRect(), at->StoredFlags(), parent, 0,
                        at->TakesUpdateEvents(), at->HasUpdateHook(), at});
      at->SetLayoutNode(builtVersion_, index);
      if (at->GetChildren() != nullptr) {
        parent = index;
        at = at->GetChildren();
        continue;
      }
      nodes_.back().end = index + 1;
      int32_t closing = index;
      // The root is tested first, leaving its siblings to the outer loop. For A(B(C), D), C closes
      // B at 3, D takes B's parent 0, and D closes A at 4.
      while (at != root && at->GetSibling() == nullptr) {
        at = at->GetParent();
        closing = nodes_[static_cast<size_t>(closing)].parent;
        nodes_[static_cast<size_t>(closing)].end = static_cast<int32_t>(nodes_.size());
      }
      if (at == root) break;
      at = at->GetSibling();
      parent = nodes_[static_cast<size_t>(closing)].parent;
    }
  }
}

}  // namespace zrn
