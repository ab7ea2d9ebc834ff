# The game's data files (content/data/*.json) are installed to <datadir>/loghaul, and the programs find
# them relative to their own folder (LOGHAUL_DATA_FROM_BIN), so an installed, packaged or unpacked copy
# needs no fixed path. The build tree gets the same layout: next to build/bin, a link to the source's
# content/data, so a designer's edit takes effect without a rebuild.
# The programs go where Debian keeps games.
set(LOGHAUL_INSTALL_GAMESDIR games CACHE PATH "Where the programs are installed, under the prefix")
set(LOGHAUL_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/loghaul)
file(RELATIVE_PATH LOGHAUL_DATA_FROM_BIN ${CMAKE_INSTALL_PREFIX}/${LOGHAUL_INSTALL_GAMESDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/loghaul)

set(build_data "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${LOGHAUL_DATA_FROM_BIN}")
cmake_path(NORMAL_PATH build_data)
if(IS_SYMLINK "${build_data}")
  file(REMOVE "${build_data}")
endif()
if(EXISTS "${build_data}")
  message(WARNING "${build_data} is not a link to content/data: the build tree's programs read it")
else()
  get_filename_component(build_data_parent "${build_data}" DIRECTORY)
  file(MAKE_DIRECTORY "${build_data_parent}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/content/data" "${build_data}" SYMBOLIC)
endif()
