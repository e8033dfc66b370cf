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
        TEST_LIST ${name}_cases
        PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_LABELS)
        # The discovered cases exist only when CTest runs, and a list does not
        # survive the trip through PROPERTIES: label them from a script of our own
        # that CTest reads after the discovery script.
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
        file(GENERATE OUTPUT ${script}
            CONTENT "set_tests_properties(\${${name}_cases} PROPERTIES LABELS \"${ARG_LABELS}\")\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    endif()
endfunction()
