# qrv_add_test(NAME SOURCES src... LIBS lib... LABELS l... [TIMEOUT s])
# One QtTest executable, registered with CTest, running on the offscreen platform. NAME is
# <program>_<area>_<what> (devcfg_settings_untIni); LABELS says what kind of test it is:
# unit (no widgets), widget, e2e, install, fuzz, bench. `ctest -L unit` runs the fast ones.
function(qrv_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT name MATCHES "^[a-z0-9]+_[a-z0-9]+_[A-Za-z0-9_]+$")
        message(FATAL_ERROR "qrv_add_test(${name}): name it <program>_<area>_<what>")
    endif()
    if(NOT T_LABELS)
        message(FATAL_ERROR "qrv_add_test(${name}): give LABELS unit, widget, e2e or install")
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false")
endfunction()

# The AppStream id of each desktop program is this prefix, a dot and the program's name.
set(QRV_APPSTREAM_ID_PREFIX com.example.qrv)

# qrv_install_desktop_program(NAME): the program, its menu entry, its AppStream metainfo and
# its icon in the sizes desktops look for, from the app folder's desktop/ subfolder.
# The icons are also compiled into the program, as :/icons/NAME-48.png and -128.png, so
# its windows carry them whether it is installed or run from the build tree; the object
# library NAME_icons holds them for the tests of those windows too.
function(qrv_install_desktop_program name)
    add_library(${name}_icons OBJECT)
    qt_add_resources(${name}_icons "${name}_icons" PREFIX "/icons" BASE desktop
                     FILES desktop/${name}-48.png desktop/${name}-128.png)
    set_target_properties(${name}_icons PROPERTIES
        DESKTOP_FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/desktop)
    target_link_libraries(${name} PRIVATE ${name}_icons)
    install(TARGETS ${name} RUNTIME DESTINATION bin)
    install(FILES desktop/${name}.desktop DESTINATION share/applications)
    install(FILES desktop/${QRV_APPSTREAM_ID_PREFIX}.${name}.metainfo.xml
            DESTINATION share/metainfo)
    install(FILES desktop/${name}.svg DESTINATION share/icons/hicolor/scalable/apps)
    foreach(size 48 128)
        install(FILES desktop/${name}-${size}.png RENAME ${name}.png
                DESTINATION share/icons/hicolor/${size}x${size}/apps)
    endforeach()
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, in name order, so each
# area of a program owns its own build file.
macro(qrv_add_subdirectories)
    file(GLOB _qrv_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT _qrv_children)
    foreach(_qrv_child IN LISTS _qrv_children)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_qrv_child}/CMakeLists.txt)
            add_subdirectory(${_qrv_child})
        endif()
    endforeach()
endmacro()
