// The translation unit the subsystem libraries' precompiled header is built
// with: the header holds what nearly every library source includes.
