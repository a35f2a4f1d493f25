// Runs one test file under node's test runner, and once more when WebKitGTK lost the session: its
// driver deletes the session "because of page crash or hang" once the browser's network process
// has died, and Debian's WebKitGTK was seen to lose one so, once, as a page started. A page that
// brings such a crash about fails the second run as well. Both runs' output is shown, the lost
// one's with what WebKit's processes wrote (engine_webkit.mjs).
import { spawn } from 'node:child_process';

const kLost = 'session deleted because of page crash or hang';

function run(file) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, ['--test', file], { stdio: ['ignore', 'pipe', 'inherit'] });
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      process.stdout.write(chunk);
    });
    child.on('exit', (code) => resolve({ code: code ?? 1, output }));
  });
}

const file = process.argv[2];
let result = await run(file);
if (result.code !== 0 && process.env.POWAPON_ENGINE === 'webkit' && result.output.includes(kLost)) {
  console.log(`# WebKit lost the session in ${file}: the file runs once more`);
  result = await run(file);
}
process.exit(result.code);
