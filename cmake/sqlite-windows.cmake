# SQLite for the Windows build, as SQLite::SQLite3: Debian's own sqlite3
# source, made into its amalgamation once per build folder
# (tools/sqlite-windows.sh) and compiled with the cross toolchain as a static
# library. Included before the project's warning and charset flags, which are
# not SQLite's.
enable_language(C)
set(DSR_SQLITE_DIR ${PROJECT_BINARY_DIR}/sqlite)
if(NOT EXISTS ${DSR_SQLITE_DIR}/sqlite3.c)
  message(STATUS "Making SQLite's amalgamation from Debian's sqlite3 source")
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tools/sqlite-windows.sh ${DSR_SQLITE_DIR}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "SQLite for Windows could not be made (tools/sqlite-windows.sh)")
  endif()
endif()
add_library(dsr_sqlite3 STATIC ${DSR_SQLITE_DIR}/sqlite3.c)
target_include_directories(dsr_sqlite3 SYSTEM PUBLIC ${DSR_SQLITE_DIR})
# Threads as on Linux; no extensions loaded from files; and of SQLite's
# recommended options those that leave out what the history never uses
# (JSON functions, shared cache, deprecated calls, the progress callback,
# declared column types, memory statistics), for a smaller setup. The file
# format is SQLite's own either way.
target_compile_definitions(
  dsr_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0 SQLITE_OMIT_JSON
                      SQLITE_OMIT_SHARED_CACHE SQLITE_OMIT_DEPRECATED SQLITE_OMIT_PROGRESS_CALLBACK
                      SQLITE_OMIT_DECLTYPE SQLITE_DEFAULT_MEMSTATUS=0)
target_compile_options(dsr_sqlite3 PRIVATE -w -ffunction-sections -fdata-sections
                                           -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
add_library(SQLite::SQLite3 ALIAS dsr_sqlite3)
