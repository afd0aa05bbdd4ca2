# cmake -DBZIP2=... -DIN=file.bz2 -DOUT=file -P bunzip.cmake: decompresses IN into OUT, in
# whole or not at all.
execute_process(COMMAND ${BZIP2} -dc ${IN} OUTPUT_FILE ${OUT}.partial RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT}.partial)
  message(FATAL_ERROR "could not decompress ${IN}: ${result}")
endif()
file(RENAME ${OUT}.partial ${OUT})
