// The control table as the served page's own core holds it (its table_json
// export): the core is taken from the page and instantiated here, with
// imports that fail if the table asks the page for anything.
import { readFile } from 'node:fs/promises';
import path from 'node:path';

export async function coreTable(site) {
  const page = await readFile(path.join(site, 'index.html'), 'utf8');
  const found = page.match(/<script type="application\/octet-stream" id="quvenda-core">([^<]*)<\/script>/);
  if (!found) throw new Error(`${site}/index.html holds no core`);
  const module = new WebAssembly.Module(Buffer.from(found[1], 'base64'));
  const imports = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    imports[from] ??= {};
    imports[from][name] = () => { throw new Error(`the table asked the page for ${name}`); };
  }
  const core = new WebAssembly.Instance(module, imports).exports;
  core._initialize();
  const length = core.table_json();
  const bytes = new Uint8Array(core.memory.buffer, core.exchange_buffer(0), length);
  return JSON.parse(new TextDecoder().decode(bytes));
}
