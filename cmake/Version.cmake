# The version is written once, in project(VERSION); the programs read it from a generated header.
configure_file(${PROJECT_SOURCE_DIR}/cmake/Version.h.in ${PROJECT_BINARY_DIR}/generated/app/Version.h @ONLY)
add_library(loghaul_version INTERFACE)
target_include_directories(loghaul_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
