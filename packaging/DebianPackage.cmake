# The Debian package of the suite (`cpack -G DEB` in the build folder), made from the
# install. Its post-install step grants devcfg the capability to bind low ports.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qrv-serial-tools)
set(CPACK_PACKAGE_VENDOR "QRV")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QRV tools maintainers <tools@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Tools for serial-to-Ethernet converter modules: devcfg, modsetup, tcptool, ttybridge")
set(CPACK_PACKAGE_DESCRIPTION
    "devcfg finds serial device servers on the LAN, configures them and upgrades their firmware; modsetup configures single-port modules over the LAN or a COM port; tcptool is a TCP test server for up to 16 clients; ttybridge gives a module's serial port a local serial device.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# setcap, for the post-install step.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libcap2-bin)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
