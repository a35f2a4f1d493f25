// The music's facts as its C++ states them (the rate, the render quantum, how far ahead an end is
// reported), from the file the build writes.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { siteDir } from '../browser/support/paths.mjs';

const factsFile = process.env.POWAPON_MUSIC_FACTS ?? join(siteDir, '..', 'web', 'music', 'music_facts.json');
export const musicFacts = JSON.parse(readFileSync(factsFile, 'utf8'));
