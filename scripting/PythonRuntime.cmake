find_package(Python 3.11 REQUIRED COMPONENTS Interpreter Development.Embed)
# The runtime folder "python" the interpreter takes its home and standard
# library from, built beside an executable once (only when missing).
set(VELMARIX_PYTHON_VERSION "${Python_VERSION_MAJOR}${Python_VERSION_MINOR}" CACHE INTERNAL "")
file(REAL_PATH "${Python_LIBRARY_DIRS}/libpython${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}.so"
     VELMARIX_PYTHON_LIBRARY)
set(VELMARIX_PYTHON_LIBRARY "${VELMARIX_PYTHON_LIBRARY}" CACHE INTERNAL "")
get_filename_component(VELMARIX_PYTHON_LIBRARY_NAME "${VELMARIX_PYTHON_LIBRARY}" NAME)
set(VELMARIX_PYTHON_LIBRARY_NAME "${VELMARIX_PYTHON_LIBRARY_NAME}" CACHE INTERNAL "")
set(VELMARIX_RUNTIME_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/runtime/make_python_runtime.py" CACHE INTERNAL "")
function(velmarix_python_runtime target_name folder)
  set(archive "${folder}/python/python${VELMARIX_PYTHON_VERSION}.zip")
  add_custom_command(OUTPUT "${archive}"
    COMMAND ${Python_EXECUTABLE} "${VELMARIX_RUNTIME_SCRIPT}" "${folder}/python"
            "${VELMARIX_PYTHON_VERSION}" "${VELMARIX_PYTHON_LIBRARY}"
    DEPENDS "${VELMARIX_RUNTIME_SCRIPT}"
    COMMENT "Building the script runtime in ${folder}/python" VERBATIM)
  add_custom_target(${target_name} ALL DEPENDS "${archive}")
endfunction()
# The executable takes the interpreter library from its own "python" folder
# first, so that folder is the whole runtime, system library or not.
function(velmarix_use_bundled_python target_name)
  set_target_properties(${target_name} PROPERTIES
    BUILD_RPATH "\$ORIGIN/python" INSTALL_RPATH "\$ORIGIN/python")
endfunction()
