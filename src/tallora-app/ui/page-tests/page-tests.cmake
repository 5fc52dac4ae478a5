# Page tests: each page-tests/*.test.ts is one CTest test (label "page") that runs the real
# application in WebKitGTK on an X display and session bus of its own (page-tests/run.sh), so
# files run in parallel. They run in the release build; the sanitizer builds leave them out
# (the native side they drive has its window tests there), unless TALLORA_PAGE_TESTS is set.
if(TALLORA_SANITIZE OR TALLORA_TSAN)
  set(page_tests_default OFF)
else()
  set(page_tests_default ${TALLORA_DESKTOP})
endif()
option(TALLORA_PAGE_TESTS "Run the page tests (WebKitGTK under Xvfb)" ${page_tests_default})

if(TALLORA_PAGE_TESTS)
  if(NOT TALLORA_DESKTOP)
    message(FATAL_ERROR "TALLORA_PAGE_TESTS needs the windowed application (TALLORA_DESKTOP)")
  endif()
  find_program(TALLORA_WEBKIT_DRIVER WebKitWebDriver PATHS /usr/bin REQUIRED)
  set(page_time_scale 1)
  if(TALLORA_SANITIZE OR TALLORA_TSAN)
    set(page_time_scale 3)
  endif()
  set(page_test_environment
    TALLORA_AUTOMATION_HOST=$<TARGET_FILE:tallora-automation-host>
    TALLORA_BINARY=$<TARGET_FILE:tallora>
    TALLORA_PREFERENCES_SCHEMA=$<TARGET_FILE_DIR:tallora>/preferences-schema.json
    TALLORA_WEBKIT_DRIVER=${TALLORA_WEBKIT_DRIVER}
    TALLORA_TRAY_WATCHER=${CMAKE_SOURCE_DIR}/tests/window/tray_watcher.py
    TALLORA_PAGE_TIME_SCALE=${page_time_scale}
    # Below CTest's limit, so that the run ends its own processes.
    TALLORA_PAGE_TEST_LIMIT=580)
  file(GLOB page_test_files CONFIGURE_DEPENDS ${ui}/page-tests/*.test.ts)
  foreach(file IN LISTS page_test_files)
    get_filename_component(name ${file} NAME)
    string(REGEX REPLACE "\\.test\\.ts$" "" name ${name})
    add_test(NAME page.${name} COMMAND ${ui}/page-tests/run.sh page-tests/${name}.test.ts WORKING_DIRECTORY ${ui})
    # Each run holds a web process, the application and a display: two cores' worth while starting.
    set_tests_properties(page.${name} PROPERTIES LABELS page TIMEOUT 600 PROCESSORS 2
      ENVIRONMENT "${page_test_environment}")
  endforeach()
endif()
