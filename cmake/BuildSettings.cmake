# The program's build settings. There is no configuration file, command line or
# environment switch: these cache variables are all there is, and they reach the
# code through <ostrel/BuildSettings.h>, whose values are compiled into one generated source
# (the static library ostrel_settings), so a changed setting recompiles only that file.

set(OSTREL_CATALOG_URL "https://downloads.velkaroaudio.com/ostrel/catalog.json"
    CACHE STRING "Where the signed product catalog is fetched from (https, path ends in /ostrel/catalog.json)")
set(OSTREL_CATALOG_PUBLIC_KEY "/9eOAoqrcSg1/FHujuE8cSSjcY726lE1WWFYYwYiuew="
    CACHE STRING "The maker's Ed25519 catalog public key: 32 raw bytes as 44 characters of base64")
set(OSTREL_TEAM_ID "V3LK4R0A9D"
    CACHE STRING "The maker's developer team identifier (ten upper-case letters and digits)")
set(OSTREL_WEB_DOMAIN "velkaroaudio.com"
    CACHE STRING "The maker's web domain: announcement links may only point here or below")
set(OSTREL_APPLICATIONS_DIR "/Applications"
    CACHE STRING "The folder that receives app bundles")
set(OSTREL_ANCHOR_CERTIFICATE "${CMAKE_CURRENT_SOURCE_DIR}/resources/anchor.pem"
    CACHE FILEPATH "PEM certificate of the code-signing root that bundles must chain to")
set(OSTREL_BUILD_NUMBER "1" CACHE STRING "The program's own build number")
set(OSTREL_EXTRA_TLS_ROOT "" CACHE FILEPATH
    "PEM certificate of one more root the program trusts for HTTPS (empty: the system's only)")

# ostrel_add_settings(<target> STATIC|OBJECT <generated source>)
# Compiles the OSTREL_* values visible where it is called into one source. The program uses
# the static library ostrel_settings; a build of the same program with other values (the
# end-to-end runs) links an object library made here instead, whose definitions then take
# the place of the library's, so only that one file is compiled again.
set(OSTREL_SETTINGS_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/BuildSettings.cpp.in")
set(OSTREL_SETTINGS_INCLUDE "${CMAKE_CURRENT_LIST_DIR}/settings")
function(ostrel_add_settings target kind source)
    if(NOT OSTREL_TEAM_ID MATCHES "^[A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9][A-Z0-9]$")
        message(FATAL_ERROR "OSTREL_TEAM_ID must be ten upper-case letters and digits")
    endif()

    set(OSTREL_ANCHOR_CERTIFICATE_PEM "")
    if(EXISTS "${OSTREL_ANCHOR_CERTIFICATE}")
        file(READ "${OSTREL_ANCHOR_CERTIFICATE}" OSTREL_ANCHOR_CERTIFICATE_PEM)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${OSTREL_ANCHOR_CERTIFICATE}")
    endif()

    set(OSTREL_EXTRA_TLS_ROOT_PEM "")
    if(OSTREL_EXTRA_TLS_ROOT)
        if(NOT EXISTS "${OSTREL_EXTRA_TLS_ROOT}")
            message(FATAL_ERROR "OSTREL_EXTRA_TLS_ROOT names a file that does not exist")
        endif()
        file(READ "${OSTREL_EXTRA_TLS_ROOT}" OSTREL_EXTRA_TLS_ROOT_PEM)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${OSTREL_EXTRA_TLS_ROOT}")
    endif()

    configure_file(${OSTREL_SETTINGS_TEMPLATE} ${source} @ONLY)
    add_library(${target} ${kind} ${source} ${OSTREL_SETTINGS_INCLUDE}/ostrel/BuildSettings.h)
    target_include_directories(${target} PUBLIC ${OSTREL_SETTINGS_INCLUDE})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

ostrel_add_settings(ostrel_settings STATIC ${CMAKE_BINARY_DIR}/generated/BuildSettings.cpp)
