# A small tree for the layer check's own test: one fault of each kind it must name.
set(CV_LAYERS low testsupport high app)
