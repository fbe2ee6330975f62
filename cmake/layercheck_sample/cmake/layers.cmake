# A small tree for the layer and slot checks' own tests: one fault of each kind they must name.
set(CV_LAYERS low testsupport high app)
