# Built-in resources of the core: the two stroke font files, embedded by app/font_files.cpp.
set(quorlax_font_dir ${CMAKE_SOURCE_DIR}/resources/fonts)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/app/font_files.cpp PROPERTIES
  COMPILE_DEFINITIONS "QUORLAX_FONT_DIR=${quorlax_font_dir}"
  OBJECT_DEPENDS "${quorlax_font_dir}/fon_en.bin;${quorlax_font_dir}/fon_hz.bin")
# The HTTP status page, embedded by frame/http_page.cpp.
set(quorlax_http_dir ${CMAKE_SOURCE_DIR}/resources/http)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/frame/http_page.cpp PROPERTIES
  COMPILE_DEFINITIONS "QUORLAX_HTTP_DIR=${quorlax_http_dir}"
  OBJECT_DEPENDS "${quorlax_http_dir}/status.html")
