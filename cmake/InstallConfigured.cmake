# Run at install time (install(CODE) in packaging/CMakeLists.txt). These files name installed paths, and
# those depend on the prefix being installed to: /usr for the package, whatever
# `cmake --install --prefix` says otherwise. So they are filled in here, for that prefix, and then
# installed; DESTDIR applies as to every other file.
#   KESTROVA_COMPONENT     reader or kiosk: which package's files
#   KESTROVA_DATA_SOURCE   packaging/ of the source tree
#   KESTROVA_DATA_BINARY   a folder of the build tree for the filled-in files
#   KESTROVA_VERSION, APPSTREAM_ID, KESTROVA_HOMEPAGE
set(PREFIX "${CMAKE_INSTALL_PREFIX}")
set(BINDIR "${PREFIX}/bin")
set(DATADIR "${PREFIX}/share")
set(LIBEXECDIR "${PREFIX}/libexec")
# Where GNU installs put the system configuration: /etc for /usr, /etc/opt/... for /opt/..., else
# etc under the prefix.
if(PREFIX STREQUAL "/usr")
  set(SYSCONFDIR "/etc")
elseif(PREFIX MATCHES "^/opt/")
  set(SYSCONFDIR "/etc${PREFIX}")
else()
  set(SYSCONFDIR "${PREFIX}/etc")
endif()
set(VERSION "${KESTROVA_VERSION}")
set(PROJECT_VERSION "${KESTROVA_VERSION}")

function(kestrova_install_configured source destination name)
  cmake_parse_arguments(A "PROGRAM;GZIP;COPY" "" "" ${ARGN})
  set(out "${KESTROVA_DATA_BINARY}/${name}")
  if(A_COPY)
    configure_file("${KESTROVA_DATA_SOURCE}/${source}" "${out}" COPYONLY)
  else()
    configure_file("${KESTROVA_DATA_SOURCE}/${source}" "${out}" @ONLY)
  endif()
  if(A_GZIP)
    # -n: no name or time stamp, so the same file gives the same bytes.
    execute_process(COMMAND gzip -9nf "${out}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip ${out} failed")
    endif()
    set(out "${out}.gz")
  endif()
  if(A_PROGRAM)
    set(perms PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    set(perms PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${out}" ${perms})
endfunction()

if(KESTROVA_COMPONENT STREQUAL "kiosk")
  set(DOCDIR "${DATADIR}/doc/kestrova-kiosk")
  kestrova_install_configured(kestrova-kiosk.desktop.in "${DATADIR}/wayland-sessions" kestrova-kiosk.desktop)
  kestrova_install_configured(kestrova-kiosk.in "${LIBEXECDIR}/kestrova" kestrova-kiosk PROGRAM)
  kestrova_install_configured(kiosk.conf.in "${SYSCONFDIR}/kestrova" kiosk.conf)
  kestrova_install_configured(kestrova-kiosk@.service.in "${PREFIX}/lib/systemd/system" kestrova-kiosk@.service)
else()
  set(DOCDIR "${DATADIR}/doc/kestrova")
  kestrova_install_configured(kestrova.desktop.in "${DATADIR}/applications" kestrova.desktop)
  kestrova_install_configured(kestrova-open.desktop.in "${DATADIR}/applications" kestrova-open.desktop)
  kestrova_install_configured(kestrova.metainfo.xml.in "${DATADIR}/metainfo" ${APPSTREAM_ID}.metainfo.xml)
  foreach(page kestrova kestrova-open kestrova-disc)
    kestrova_install_configured(man/${page}.1 "${DATADIR}/man/man1" ${page}.1 GZIP)
  endforeach()
  kestrova_install_configured(man/kestrova-disc.5 "${DATADIR}/man/man5" kestrova-disc.5 GZIP)
  kestrova_install_configured(debian/lintian-overrides "${DATADIR}/lintian/overrides" kestrova COPY)
endif()
# What a Debian package carries in its documentation folder.
kestrova_install_configured(debian/copyright "${DOCDIR}" copyright COPY)
kestrova_install_configured(debian/changelog "${DOCDIR}" changelog COPY GZIP)
