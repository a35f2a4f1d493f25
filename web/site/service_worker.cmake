# cmake -DSITE=<site> -DSOURCE=<sw.js.in> -P service_worker.cmake
# Writes SITE/sw.js, the service worker, with the list of the site's files it keeps and the build's
# id: a digest of those files and of the worker's source, so that any change to the site is a new
# worker.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
# The worker's own script is the browser's to keep; the list it was once given is an older build's.
list(REMOVE_ITEM files sw.js site-files.json)
file(REMOVE ${SITE}/site-files.json)
list(SORT files)
file(SHA256 ${SOURCE} digests)
set(json "\n  \"./\",")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "\n${file} ${digest}")
  string(APPEND json "\n  \"${file}\",")
endforeach()
string(REGEX REPLACE ",$" "" json "${json}")
string(SHA256 id "${digests}")
string(SUBSTRING ${id} 0 16 POWAPON_BUILD_ID)
set(POWAPON_SITE_FILES "[${json}\n]")
configure_file(${SOURCE} ${SITE}/sw.js @ONLY)
