# cmake -DDESKTOP=<desktop build> -DSITE=<site> -P copy_from_desktop.cmake
# Copies the app folder's pictures and data files into SITE/app/ and lists them in
# SITE/app-files.json; copies the caption atlas, the window's table, the icons and the SoundFonts cut
# down to the tunes.
set(app ${DESKTOP}/powapon)
if(NOT EXISTS ${app}/cg OR NOT EXISTS ${DESKTOP}/web/captions.atlas OR NOT EXISTS ${DESKTOP}/web/form.json
   OR NOT EXISTS ${DESKTOP}/web/default-GM.sf2 OR NOT EXISTS ${DESKTOP}/web/title-GM.sf2)
  message(FATAL_ERROR "${DESKTOP} has no app folder, caption atlas, window's table or SoundFonts for the \
site: build its target powapon_web_inputs first")
endif()
file(REMOVE_RECURSE ${SITE}/app)
file(GLOB pictures RELATIVE ${app} ${app}/cg/*.bmp)
set(files ${pictures} dat/uu.mid dat/88.mid dat/my.dat dat/name.dat)
list(SORT files)
set(json "")
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  file(COPY ${app}/${file} DESTINATION ${SITE}/app/${folder})
  string(APPEND json "\n  \"${file}\",")
endforeach()
string(REGEX REPLACE ",$" "" json "${json}")
file(WRITE ${SITE}/app-files.json "[${json}\n]\n")
file(COPY ${DESKTOP}/web/captions.atlas ${DESKTOP}/web/form.json DESTINATION ${SITE})
file(COPY ${DESKTOP}/web/icons/ DESTINATION ${SITE}/icons)
file(COPY ${DESKTOP}/web/title-GM.sf2 ${DESKTOP}/web/default-GM.sf2 DESTINATION ${SITE}/music)
