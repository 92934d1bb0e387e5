// The translation unit the test executables' precompiled header is built
// with: the header holds what nearly every test source includes.
