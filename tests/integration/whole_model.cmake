# The whole model as its suites, fuzz targets and benchmarks link it: the
# documents, the model text, the page hierarchy and the model files are the
# real modules; only the modules not built yet, and those the whole-model
# suites leave out by design (the shell, its windows and the platform link's
# login and dialogs, which open windows), are the stand-ins below.
set(LORVO_WHOLE_MODEL_LIBS
  editor_model_files editor_model_documents editor_protocol_definition editor_protocol
  editor_model_files editor_model_documents editor_protocol_definition editor_protocol editor_model
  toolbox_files toolbox_traps toolbox_core)
# The stand-ins of the editor's modules apart from the shell's own, which the
# shell's suites link for real.
set(LORVO_WHOLE_EDITOR_FAKES
  ${CMAKE_CURRENT_LIST_DIR}/fake_unbuilt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../model/label_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../model/model_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../model/fake_formalism.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../model/formalism_test_support.cpp)
set(LORVO_WHOLE_MODEL_FAKES ${LORVO_WHOLE_EDITOR_FAKES} ${CMAKE_CURRENT_LIST_DIR}/fake_shell_unbuilt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_platform_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_platform_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../model/fake_formalism_shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../model/fake_palette.cpp)
# The libraries of the suites that link those stand-ins: the whole model,
# and of the platform link the interactive emission, which opens nothing.
set(LORVO_WHOLE_MODEL_FAKES_LIBS ${LORVO_WHOLE_MODEL_LIBS}
  editor_protocol_link editor_protocol_definition editor_protocol editor_model toolbox_files toolbox_traps toolbox_core)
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
