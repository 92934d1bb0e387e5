#pragma once
// The economy's run-time class tests: the object when the World's class
// test accepts it as an animal, a soldier or an infected, else null (also
// for no object).

class Entity;

Entity* CastToAnimal(Entity* object);
Entity* CastToSoldier(Entity* object);
Entity* CastToZombie(Entity* object);
