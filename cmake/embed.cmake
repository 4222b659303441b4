# tw_embed(<out-var> <file> <symbol>): generates a .cpp defining
#   extern const unsigned char <symbol>[]; extern const std::size_t <symbol>_size;
# The array holds the file's bytes followed by a NUL so it can be read as text.
function(tw_embed out_var file symbol)
  set(out ${TW_EMBED_DIR}/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    COMMENT "Embedding ${symbol}")
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
