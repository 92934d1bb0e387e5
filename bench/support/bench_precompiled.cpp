// The translation unit the benchmark executables' precompiled header is
// built with: the header holds what nearly every benchmark source includes.
