// Exports only an unrelated function, so the library lacks the application entry point.
extern "C" int some_other_function() { return 0; }
