#pragma once
// The readers of the mission's offline economy files (db\economy.xml,
// db\events.xml, db\globals.xml, db\types.xml), which stand for what the
// storage back end would send. Each reads the root's child elements of its
// name and ignores every other element; a number is read as the economy's
// XML readers read it, 0 when missing or empty. A value that is not what
// its field takes (not a whole number, beyond 32 bits, outside its bounds,
// not finite) is one warning naming it and what is used instead.

class DynamicEvents;
class EconomyVariables;
class TiXmlElement;
class WRClassHierarchy;
class XmlValueWarnings;
struct EconomyBackendSetup;

// `item` elements: the kind entry named by `name` (letter case aside) takes
// `flags`, keeping its own bit 0x40. Items without a name or flags, and
// names of no kind, change nothing. Other elements and attributes are not
// read (a warning each).
void ReadEconomyKindsXml(const TiXmlElement& root, EconomyBackendSetup& setup,
                         XmlValueWarnings& warnings);

// `event` elements: the event type of that name is found or added and
// takes the counts (never negative, max never below min), times, radii and
// flags; each `children`/`child` becomes a child unless the event already
// has one of that class (letter case aside).
void ReadEventsXml(const TiXmlElement& root, DynamicEvents& events, XmlValueWarnings& warnings);

// `var` elements with `name`, `type` (0 integer, 1 float, 2 string) and
// `value`: one variable each; a repeated name keeps its first entry. Vars
// without a name, type or value are skipped; a var of another type, or
// whose value its type does not take, is skipped with a warning (no NaN or
// infinity is stored).
void ReadGlobalsXml(const TiXmlElement& root, EconomyVariables& variables,
                    XmlValueWarnings& warnings);

// `type` elements: the type record of the class named takes its counts
// (nominal and max never negative, min between 0 and nominal), times,
// quantities, cost and flags; flags bit 0x80 means it does not spawn.
// Names of no type record change nothing (one line counts them, one more
// the names repeated). Answers the records changed.
int ReadTypesXml(const TiXmlElement& root, WRClassHierarchy& types, XmlValueWarnings& warnings);
