// The translation unit the process tests' precompiled header is built with:
// the header holds what nearly every process test includes.
