# The Debian package as a player gets it: built by cpack from the build folder BUILD, unpacked with
# dpkg-deb into a scratch folder, checked for its files, and its game played headless on level 1 by the
# autopilot with the source tree SOURCE and BUILD out of reach. Then, with its data folder removed, the
# game must say which file it missed and where it looked.
# ctest -P script: cmake -DBUILD=... -DSOURCE=... -P PlayUnpacked.cmake
if(DEFINED ENV{TMPDIR})
  set(tmp "$ENV{TMPDIR}")
else()
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 10 tag)
set(scratch "${tmp}/loghaul-package-${tag}")
set(root "${scratch}/root")

function(fail text)
  file(REMOVE_RECURSE "${scratch}")
  message(FATAL_ERROR "${text}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# -B keeps this package and its staging apart from a package built by hand in BUILD.
run(cpack -G DEB -B "${scratch}/out" --config "${BUILD}/CPackConfig.cmake")
if(NOT rc EQUAL 0)
  fail("cpack failed (${rc}):\n${out}")
endif()
file(GLOB debs "${scratch}/out/loghaul_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  fail("cpack made ${count} packages, not one: ${debs}")
endif()
message(STATUS "package: ${debs}")

run(dpkg-deb -f "${debs}" Depends)
foreach(dep fonts-dejavu-core xdg-utils libgl1-mesa-dri libsdl2 libbullet libc6)
  if(NOT out MATCHES "(^|, )${dep}")
    fail("Depends lacks ${dep}: ${out}")
  endif()
endforeach()

run(dpkg-deb -x "${debs}" "${root}")
if(NOT rc EQUAL 0)
  fail("dpkg-deb -x failed:\n${out}")
endif()
set(wanted usr/games/loghaul usr/games/loghaul-save usr/share/applications/com.loghaul.game.desktop
  usr/share/metainfo/com.loghaul.game.metainfo.xml usr/share/icons/hicolor/scalable/apps/com.loghaul.game.svg
  usr/share/man/man6/loghaul.6.gz usr/share/man/man1/loghaul-save.1.gz usr/share/doc/loghaul/copyright
  usr/share/doc/loghaul/changelog.gz)
file(GLOB data_files RELATIVE "${SOURCE}/content/data" "${SOURCE}/content/data/*.json")
foreach(f ${data_files})
  list(APPEND wanted usr/share/loghaul/${f})
endforeach()
foreach(f ${wanted})
  if(NOT EXISTS "${root}/${f}")
    fail("the package lacks ${f}")
  endif()
endforeach()
foreach(size 16 22 24 32 48 64 128 256)
  set(png "${root}/usr/share/icons/hicolor/${size}x${size}/apps/com.loghaul.game.png")
  run(file -b "${png}")
  if(NOT out MATCHES "^PNG image data, ${size} x ${size},")
    fail("${png}: not a ${size}x${size} PNG: ${out}")
  endif()
endforeach()
find_program(appstreamcli appstreamcli)
if(appstreamcli)
  # The metainfo, the menu entry and the icons together, as the software centres read them.
  run(${appstreamcli} validate-tree --no-net "${root}")
  if(NOT rc EQUAL 0)
    fail("appstreamcli validate-tree:\n${out}")
  endif()
endif()

# In a mount namespace of its own the trees are covered by empty folders (the build folder first: it
# may lie inside the source tree), then the program given runs.
set(game "${root}/usr/games/loghaul")
set(hide_script "${scratch}/hide-trees.sh")
file(WRITE "${hide_script}" "for d in \"$1\" \"$2\"; do
  if [ -d \"$d\" ]; then mount -t tmpfs tmpfs \"$d\" || exit 97; fi
done
if [ -e \"$2/CMakeLists.txt\" ]; then echo 'the source tree is still there'; exit 98; fi
shift 2
exec \"$@\"
")
# Root may make one; anyone else through a user namespace of their own.
set(hide "")
foreach(how "--mount" "--user;--map-root-user;--mount")
  run(unshare ${how} sh "${hide_script}" "${BUILD}" "${SOURCE}" true)
  if(rc EQUAL 0)
    set(hide unshare ${how} sh "${hide_script}" "${BUILD}" "${SOURCE}")
    break()
  endif()
endforeach()
if(NOT hide)
  fail("cannot hide the source and build trees (unshare: ${out})")
endif()
run(${hide} "${game}" --headless --autopilot --level 1 --seed 1 --data-dir "${scratch}/saves")
message("${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "WIN level 1")
  fail("the unpacked game did not win level 1 (exit status ${rc})")
endif()
if(out MATCHES "${SOURCE}|${BUILD}")
  fail("the unpacked game named the source or build tree")
endif()

file(REMOVE_RECURSE "${root}/usr/share/loghaul")
run(${hide} "${game}" --headless --frames 5 --data-dir "${scratch}/saves")
set(said "levels.json is not in ${root}/usr/share/loghaul")
string(FIND "${out}" "${said}" at)
if(at EQUAL -1)
  fail("without its data the game did not say '${said}':\n${out}")
endif()
file(REMOVE_RECURSE "${scratch}")
