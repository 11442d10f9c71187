# Fails with MESSAGE: a test that stands in for the ones that cannot run.
# cmake -DMESSAGE=<text> -P Fail.cmake
message(FATAL_ERROR "${MESSAGE}")
