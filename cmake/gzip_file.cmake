# Compresses one file with gzip at the highest level, with CMake alone
# (the man page is installed gzip'ed, as Debian wants it):
#   cmake -DSOURCE=<file> -DOUTPUT=<file.gz> -P gzip_file.cmake
file(ARCHIVE_CREATE OUTPUT "${OUTPUT}" PATHS "${SOURCE}"
     FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
