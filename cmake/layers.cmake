# The layer order, lowest first: each folder builds after, and may include and link only, the
# folders before it. A later layer reaches down directly; a lower one calls up only through the
# registry (core/subsystems.h). add_subdirectory follows this list, the program installs the
# subsystems in it, and the layer check (check_layers.cmake) holds every include to it.
set(CV_LAYERS
  platform/vb
  platform/db
  platform/sys
  platform/ui
  platform/report
  platform/sheet
  schema
  core
  testmain
  testsupport
  shell
  refdata
  customers
  printing
  weighbridge
  sales
  reports
  despatch
  freetext
  maintenance
  invoicing
  kelvry
  Reports
  concurrency
  officeday
  app
  bench)
