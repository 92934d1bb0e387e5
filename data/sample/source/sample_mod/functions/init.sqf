// The sample mod's function library: set up before any mission script runs.
sampleFunctionsReady = true;
sampleFunctionDouble = { _this * 2 };
