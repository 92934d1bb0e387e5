// What the game library places in the world: entities the world owns, and
// managed notes whose references read null once they are gone.

class CrateEntity : IEntity
{
	int m_Items;
};

class LootNote : Managed
{
	string m_Text;
};

// The event every entity handler answers, and the key that opens a crate.
int g_AnyEntityEvent = EntityEvent.ALL;
int g_OpenCrateKey = KeyCode.KC_F;

// A note deleted by its owner: every other reference to it reads null.
bool NoteGoneWithItsOwner()
{
	LootNote note = new LootNote();
	LootNote seen = note;
	delete note;
	return seen == NULL;
}
