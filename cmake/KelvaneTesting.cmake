include(GoogleTest)

# kelvane_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest executable, its cases registered one by one with CTest.
# Label "threaded" marks suites that also run under ThreadSanitizer; "slow",
# "network" and "gui" let a developer run the fast set while working.
function(kelvane_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
