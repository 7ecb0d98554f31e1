# Built-in resources of the core: the two stroke font files, embedded by app/font_files.cpp.
set(quorlax_font_dir ${CMAKE_SOURCE_DIR}/resources/fonts)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/app/font_files.cpp PROPERTIES
  COMPILE_DEFINITIONS "QUORLAX_FONT_DIR=${quorlax_font_dir}"
  OBJECT_DEPENDS "${quorlax_font_dir}/fon_en.bin;${quorlax_font_dir}/fon_hz.bin")
