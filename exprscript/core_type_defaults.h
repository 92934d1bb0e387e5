#pragma once
// The create functions of the core type records: each makes the type's
// default datum (null when the type has none).

class GameData;
class ParamArchive;

GameData* CreateDefaultInt32(ParamArchive* archive);
GameData* CreateDefaultInt64(ParamArchive* archive);
GameData* CreateDefaultScalar(ParamArchive* archive);
GameData* CreateDefaultBool(ParamArchive* archive);
GameData* CreateDefaultArray(ParamArchive* archive);
GameData* CreateDefaultString(ParamArchive* archive);
GameData* CreateDefaultNothing(ParamArchive* archive);
// Reports "Instance of any should never be created" and makes nothing.
GameData* CreateDefaultAny(ParamArchive* archive);
// Namespaces are not made fresh; loading one finds the registered namespace.
GameData* CreateDefaultNamespace(ParamArchive* archive);
GameData* CreateDefaultIf(ParamArchive* archive);
GameData* CreateDefaultWhile(ParamArchive* archive);
GameData* CreateDefaultFor(ParamArchive* archive);
GameData* CreateDefaultSwitch(ParamArchive* archive);
GameData* CreateDefaultException(ParamArchive* archive);
GameData* CreateDefaultWith(ParamArchive* archive);
// An empty code value: no text, no instructions.
GameData* CreateDefaultCode(ParamArchive* archive);
