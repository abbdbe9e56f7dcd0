# Precompiled headers: Qt, QCoro and nlohmann-json make up most of what every translation unit
# parses, so each library and test executable compiles them once into a precompiled header.
#
# ostrel_precompile_headers(<target> [REUSE_FROM <target>] [NETWORK] [GUI] [QML] [QUICK] [TEST]
#                           [QCORO] [JSON])
# gives <target> the common headers plus those of the parts named, each only as far as the
# target links them. With REUSE_FROM it uses that target's header instead of compiling its own;
# GCC accepts a header compiled with other flags only when nothing in it depends on them, and
# says so (-Winvalid-pch, an error under OSTREL_WERROR), so only targets with the same flags
# share one.
#
# A header costs 10 to 20 s of compiler time and 170 to 340 MB (debug information included), and
# saves 2 to 4.5 s in each file that parses the Qt headers it holds: only targets with many such
# files get one (measured: a target of a handful of files, or of small files, builds slower).
#
# A compiler cache and precompiled headers work together only when the cache ignores the
# header's time stamps and the macros defined in it (see where the launcher is set).
option(OSTREL_PRECOMPILE_HEADERS "Compile the heavy common headers once per target" ON)

set(OSTREL_PCH_CORE
    <algorithm> <functional> <memory> <optional> <string> <vector>
    <QByteArray> <QDir> <QFile> <QFileInfo> <QJsonArray> <QJsonDocument> <QJsonObject> <QList>
    <QObject> <QString> <QStringList> <QUrl>)
set(OSTREL_PCH_NETWORK <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>)
set(OSTREL_PCH_GUI <QColor> <QImage> <QPainter>)
set(OSTREL_PCH_QML <QQmlEngine> <QtQmlIntegration>)
set(OSTREL_PCH_QUICK <QQuickItem> <QQuickWindow>)
set(OSTREL_PCH_TEST <QSignalSpy> <QTemporaryDir> <QTest>)
set(OSTREL_PCH_QCORO <QCoroNetworkReply> <QCoroTask>)
set(OSTREL_PCH_JSON <nlohmann/json.hpp>)

function(ostrel_precompile_headers target)
    if(NOT OSTREL_PRECOMPILE_HEADERS)
        return()
    endif()
    cmake_parse_arguments(ARG "NETWORK;GUI;QML;QUICK;TEST;QCORO;JSON" "REUSE_FROM" "" ${ARGN})
    if(ARG_REUSE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
        return()
    endif()
    set(headers ${OSTREL_PCH_CORE})
    foreach(part NETWORK GUI QML QUICK TEST QCORO JSON)
        if(ARG_${part})
            list(APPEND headers ${OSTREL_PCH_${part}})
        endif()
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
