// The lint run of the catalogue page's script and of these tests: the eslint that `npm ci` installs here
// (package-lock.json), with eslint.config.mjs, from the top of the source tree, where the config's file
// patterns start. Reported skipped (77) when eslint is not installed.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const eslint = path.join(__dirname, 'node_modules', 'eslint', 'bin', 'eslint.js');
if (!fs.existsSync(eslint)) {
  console.log('SKIP: the lint run: eslint is not installed (npm ci in tests/catalogue installs it)');
  process.exit(77);
}
const done = childProcess.spawnSync(process.execPath,
  [eslint, '--config', path.join(__dirname, 'eslint.config.mjs'), '--max-warnings', '0',
    'htmlmap/catalogue', 'tests/catalogue'],
  { cwd: path.resolve(__dirname, '..', '..'), stdio: 'inherit' });
process.exit(done.status === null ? 1 : done.status);
