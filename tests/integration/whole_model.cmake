# The libraries of the whole model: the documents, the model text, the page
# hierarchy and the model files (each named twice, for their calls into one
# another).
set(LORVO_WHOLE_MODEL_LIBS
  editor_model_files editor_model_documents editor_protocol_definition editor_protocol
  editor_model_files editor_model_documents editor_protocol_definition editor_protocol editor_model
  toolbox_files toolbox_traps toolbox_core)
# The model suites' helpers, which the suites over the whole editor take
# with it.
set(LORVO_WHOLE_EDITOR_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../model/label_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../model/model_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../model/formalism_test_support.cpp)
# The whole editor as the suites over the shell link it: the real shell,
# platform link and dialogs and printing over the whole model.
set(LORVO_WHOLE_EDITOR_LIBS editor_protocol_link editor_protocol_dialogs editor_shell editor_printing
  ${LORVO_WHOLE_MODEL_LIBS} editor_protocol_link editor_shell editor_protocol_dialogs editor_shell editor_printing
  ${LORVO_WHOLE_MODEL_LIBS} editor_protocol_link editor_shell)
# The whole-model suites, fuzz targets and benchmarks over the editor as the
# program links it (lorvo_link_editor_program), started on a display: their
# support, the model suites' console and the editor's own start of the
# modules the formalism calls.
set(LORVO_WHOLE_PROGRAM_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/integration_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../model/model_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../model/formalism_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../model/editor_modules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../shell/shell_test_support.cpp)
function(lorvo_link_whole_program_test target)
  lorvo_link_editor_program(${target})
  target_link_libraries(${target} PRIVATE lorvo_ui_test_support toolbox_ui toolbox_gui toolbox_files toolbox_core
    X11::X11)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/toolbox/include
    ${LORVO_MOTIF_INCLUDE_DIR})
endfunction()
# A longer limit for one test of a suite made by lorvo_test_suite (exe and
# the test's full name): set once the test list is read, as the labels are.
function(lorvo_whole_program_test_timeout exe test seconds)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${exe}_${test}_timeout.cmake")
  file(WRITE ${script}
    "list(FIND ${exe}_TESTS ${test} at)\n"
    "if(NOT at EQUAL -1)\n  set_tests_properties(${test} PROPERTIES TIMEOUT ${seconds})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
