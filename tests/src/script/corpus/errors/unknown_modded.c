// "Unknown type '%s'": a modded class of a class that exists nowhere.
modded class Nowhere
{
};
