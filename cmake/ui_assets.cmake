# Interface assets built into tw_ui: the three Barlow faces.
# scripts/setup restores the files from the pinned npm package when missing.
foreach(face Regular SemiBold Bold)
  set(font_file ${CMAKE_SOURCE_DIR}/assets/fonts/Barlow-${face}.ttf)
  if(NOT EXISTS ${font_file})
    message(FATAL_ERROR "${font_file} is missing: run scripts/setup")
  endif()
  string(TOLOWER ${face} face_lower)
  tw_embed(tw_embed_font_${face_lower} ${font_file} font_barlow_${face_lower}_ttf)
  list(APPEND TW_UI_EMBEDDED_SOURCES ${tw_embed_font_${face_lower}})
endforeach()
