# The Debian packages, one per part of the installation (CMakeLists.txt beside
# this file). cpack builds them from the build tree; ./lmt package runs it.
# Their dependencies on Qt and the C++ library come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lmt)
set(CPACK_PACKAGE_VENDOR "LUMOR")
set(CPACK_PACKAGE_VERSION ${LMT_DEB_UPSTREAM_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL server client config sim)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${LMT_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LMT_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A description is its summary line, then the text shown under it.
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME lmt-server)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "communications server for LMT9 sound-level limiters
lmtserver sits next to an LMT9 limiter (or its display unit) on a serial
line and shares it with up to three lmtclient programs on the network
(TCP and UDP port 10001), with passwords for read-only and read-write
rights, monitors of the serial and network traffic, syslog, and firmware
upload.

The package also holds the lmtserver service: the server without windows,
started at boot as the system user lmt, with its settings in /etc/lmt and
its serial and network ports in /etc/default/lmtserver.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser (>= 3.130)")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/server/conffiles
  ${CMAKE_CURRENT_SOURCE_DIR}/server/postinst
  ${CMAKE_CURRENT_SOURCE_DIR}/server/prerm
  ${CMAKE_CURRENT_SOURCE_DIR}/server/postrm)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME lmt-client)
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "installer's client for LMT9 sound-level limiters
lmtclient finds an lmtserver on the network, logs in, and follows and
adjusts the LMT9 limiter behind it, in English, Dutch, French or German.

lmtctl does the same from the command line, for scripts: device
information, status, and reads and writes of the limiter's memory.")
set(CPACK_DEBIAN_CLIENT_PACKAGE_SUGGESTS "lmt-server")

set(CPACK_DEBIAN_CONFIG_PACKAGE_NAME lmt-config)
set(CPACK_DEBIAN_CONFIG_DESCRIPTION "configuration tool for LMT6RX/LMT7RX sound-level limiters
lmtconfig configures one of the older LMT6RX or LMT7RX limiters over its
300-baud serial line: it reads the limiter's time slots and bypass
periods, edits them and a daylight-saving table, writes everything back
with the date of the change, and sets the limiter's clock. A batch mode
reads or writes a configuration file without windows.")

set(CPACK_DEBIAN_SIM_PACKAGE_NAME lmt-sim)
set(CPACK_DEBIAN_SIM_DESCRIPTION "simulators of the LMT sound-level limiters
lmtsim plays an LMT9 limiter (with its display unit and bootloader) or
an LMT6RX/LMT7RX on a pseudo-terminal, paced like the real serial line,
with failures on demand: for training installers, demonstrations and
tests of lmtserver and lmtconfig without a limiter.")
set(CPACK_DEBIAN_SIM_PACKAGE_SUGGESTS "lmt-server, lmt-config")

include(CPack)
