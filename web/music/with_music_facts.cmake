# cmake -DFACTS=... -DSOURCE=... -DOUTPUT=... -P with_music_facts.cmake: writes OUTPUT, the script
# SOURCE with the music's facts (FACTS, the JSON that write_music_facts.cpp writes) declared in
# front of it as powaponMusicFacts.
file(READ ${FACTS} facts)
string(STRIP "${facts}" facts)
file(READ ${SOURCE} source)
file(WRITE ${OUTPUT} "const powaponMusicFacts = ${facts};\n${source}")
