file(REMOVE_RECURSE
  "CMakeFiles/kartuvo.dir/src/main.cpp.o"
  "CMakeFiles/kartuvo.dir/src/main.cpp.o.d"
  "kartuvo"
  "kartuvo.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/kartuvo.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
