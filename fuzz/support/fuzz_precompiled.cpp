// The translation unit the fuzz replayers' precompiled header is built with:
// the header holds what nearly every fuzz target includes.
