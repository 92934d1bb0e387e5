// The executable the objects of every benchmark are linked into beside the
// tests: the benchmarks and their main bring everything it holds.
