# `make package` (cmake --build BUILD --target package): two Debian packages of what
# `cmake --install` puts in place, installed under /usr, one per install component:
#   kestrova        (reader) the programs, the sample disc, the menu entry and what reading needs;
#                   its dependencies are the libraries the programs link (dpkg-shlibdeps) and what
#                   they need at run time besides: the web engine's process, the fonts the forms and
#                   pages ask for (packaging/fonts.conf), a General MIDI soundfont for the music,
#                   the synthesiser (opened when the music first plays, so dpkg-shlibdeps does not
#                   see it), and the D-Bus and sound client libraries
#   kestrova-kiosk  (kiosk) the kiosk session, its setting and unit, and its compositor
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL reader kiosk)
set(CPACK_DEBIAN_READER_PACKAGE_NAME kestrova)
set(CPACK_DEBIAN_KIOSK_PACKAGE_NAME kestrova-kiosk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Kestrova developers <maintainers@users.noreply.c-seed-f553b670.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KESTROVA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_READER_PACKAGE_DEPENDS
  "libqt6webenginecore6-bin, libfluidsynth3, libdbus-1-3, libpulse0, fontconfig, fonts-arphic-ukai, fonts-arphic-uming, fonts-wqy-zenhei, timgm6mb-soundfont | sf2-soundfont-gm")
set(CPACK_DEBIAN_READER_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_KIOSK_PACKAGE_DEPENDS
  "kestrova (= ${PROJECT_VERSION}), cage, xwayland, qt6-wayland, dbus-daemon")
set(CPACK_DEBIAN_KIOSK_PACKAGE_SECTION misc)
# The package's paths are those of an install to /usr, with /etc for the setting.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_KIOSK_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Each package's summary (its description's first line) and description; CPack indents the lines.
string(CONCAT CPACK_DEBIAN_READER_DESCRIPTION
  "reference work on Chinese medicinal materials\n"
  "Kestrova is a full-screen, kiosk-style reference work on Chinese medicinal\n"
  "materials, read from a disc folder: a catalogue by major category, minor\n"
  "category and drug, each drug's photograph shown with an animated transition,\n"
  "a text annotation and the key points for identifying it, a search by Latin\n"
  "name, stroke count and name, and music on every screen. The interface is in\n"
  "Simplified Chinese.\n"
  "\n"
  "The package holds a sample disc, which the menu entry opens; other disc\n"
  "folders open from a file manager (“用 Kestrova 打开”) or with kestrova-open.\n"
  "kestrova-disc, the authoring kit, builds and checks disc folders. The kiosk\n"
  "session is in the package kestrova-kiosk.")
string(CONCAT CPACK_DEBIAN_KIOSK_DESCRIPTION
  "kiosk session for the Kestrova reference work\n"
  "A session for display managers and a systemd unit for tty1 that run Kestrova\n"
  "alone in the cage compositor, on the disc folder /etc/kestrova/kiosk.conf\n"
  "names. The session starts the program again whenever it ends, and waits for\n"
  "the disc while the folder holds none.")
include(CPack)
