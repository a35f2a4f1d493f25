# cmake -DSITE=<site> -P list_site_files.cmake
# Writes SITE/site-files.json: every file of the site, for the service worker to keep.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files site-files.json)
list(SORT files)
set(json "\n  \"./\",")
foreach(file IN LISTS files)
  string(APPEND json "\n  \"${file}\",")
endforeach()
string(REGEX REPLACE ",$" "" json "${json}")
file(WRITE ${SITE}/site-files.json "[${json}\n]\n")
