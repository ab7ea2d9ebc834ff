# The Debian package: `cpack -G DEB` in the build folder (or `cmake --build build --target package`)
# writes loghaul_<version>_<arch>.deb there. Everything `cmake --install` installs goes in, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME loghaul)
set(CPACK_PACKAGE_VENDOR "Loghaul developers")
set(CPACK_PACKAGE_CONTACT "${LOGHAUL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "off-road logging-truck game")
# The long description, in lines of at most 80 characters as Debian wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Drive a heavy six-wheeled truck with a trailer over a hilly forest map, load"
  "logs with a hydraulic timber crane, haul logs or barrels through checkpoints"
  "to a finish zone and get paid in gold."
  "."
  "The career is a list of numbered levels: routes, cargo runs, log loading and"
  "night shifts, with time and crash limits. Freeride is the open map, with fuel"
  "and wear, refuel and repair stations, a tow-back rescue and a winch. Gold buys"
  "garage upgrades for the engine, the brakes and the tires."
  "."
  "Real physics; plays with the keyboard, a gamepad or the mouse.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LOGHAUL_HOMEPAGE_URL}")
# The libraries it links are found by dpkg-shlibdeps; these it needs at run time without linking them:
# the font the interface is drawn in, xdg-open for the links it opens, and a GL driver for the window.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, xdg-utils, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
