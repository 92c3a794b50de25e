// A gallery page of named records (images, resource files): one card per
// name with the neutral item and, per language, the language's own item or a
// "falls back" mark. Files are imported by dropping them on the import zone
// (neutral or a chosen language) or on a language's place in a card; a
// removal first shows what its cascade deletes.
import {get, remove, send, upload} from './api.js';
import {askName, confirm} from './dialog.js';
import {el, extension, keepingFocus, query, show} from './dom.js';
import {baseName, dropZone, pager} from './gallery.js';
import {failure, info, notify} from './notices.js';

// options: {view, title, noun, single, base, pageSize, extra() -> parameters,
//           controls: [elements], item(row, entry, language) -> element}
export function mountRecords(container, params, context, options) {
  const state = {offset: Number(params.get('offset')) || 0, q: params.get('q') || '', data: null};
  const id = options.view;
  const search = el('input', {type: 'search', id: `${id}-search`, value: state.q,
    placeholder: 'part of a name'});
  const importName = el('input', {type: 'text', id: `${id}-import-name`,
    placeholder: 'the file name without extension'});
  const importLanguage = el('select', {id: `${id}-import-lang`});
  const paging = pager(`Pages of ${options.noun}`, turnPage);
  const cards = el('div', {class: `cards cards-${id}`, role: 'list', 'aria-label': options.title});

  let searchTimer = 0;
  search.addEventListener('input', () => {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => {
      state.q = search.value;
      state.offset = 0;
      refresh().catch((error) => failure(`loading the ${options.noun}`, error));
    }, 250);
  });

  const zone = dropZone({
    label: `Import ${options.noun}`, key: `${id}-import`, className: 'import-zone',
    onFiles: (files) => importFiles(files, importName.value.trim(), importLanguage.value),
  });
  zone.prepend(el('p', {}, `Drop a file here to import it, as the neutral item or as a ` +
    `language's own, or `));
  show(container,
    el('h2', {}, options.title),
    el('form', {class: 'toolbar', role: 'search', onsubmit: (event) => event.preventDefault()},
      options.controls || [],
      el('label', {for: `${id}-search`}, 'Search'), search),
    el('form', {class: 'toolbar import', onsubmit: (event) => event.preventDefault()},
      el('label', {for: `${id}-import-name`}, 'Import as name'), importName,
      el('label', {for: `${id}-import-lang`}, 'for'), importLanguage, zone),
    paging.element,
    cards);

  function parameters(more = {}) {
    return {...options.extra(), ...more};
  }

  function keepInAddress() {
    history.replaceState(null, '', `#${id}${query({...options.extra(), q: state.q,
      offset: state.offset || ''})}`);
  }

  async function refresh() {
    const address = () => `${options.base}${query(parameters({offset: state.offset,
      limit: options.pageSize, q: state.q}))}`;
    let data = await get(address());
    if (data.total > 0 && state.offset >= data.total) {
      state.offset = Math.floor((data.total - 1) / options.pageSize) * options.pageSize;
      data = await get(address());
    }
    state.data = data;
    keepInAddress();
    const chosen = importLanguage.value;
    show(importLanguage, el('option', {value: ''}, 'neutral'),
      context.languages.map((language) => el('option', {value: language.id}, language.name)));
    importLanguage.value = chosen;
    keepingFocus(container, render);
  }

  function render() {
    const {data} = state;
    paging.update(state.offset, data.rows.length, data.total, options.noun);
    cards.replaceChildren(...data.rows.map(card));
    if (data.rows.length === 0) cards.append(el('p', {}, `No ${options.noun} match.`));
  }

  function card(row) {
    const neutral = el('figure', {class: 'slot neutral', dataset: {lang: 'neutral'}},
      options.item(row, {own: true, file: row.file, viewable: row.viewable}, null),
      el('figcaption', {}, el('strong', {}, 'neutral'), ` ${row.file}`));
    const languages = context.languages.map((language) => {
      const entry = (row.languages || {})[String(language.id)] || {own: false};
      if (entry.own) {
        return el('figure', {class: 'slot own', dataset: {lang: language.id}},
          options.item(row, entry, language),
          el('figcaption', {}, el('strong', {}, language.name), ` ${entry.file}`),
          el('button', {type: 'button', class: 'small danger',
            dataset: {key: `remove:${row.name}:${language.id}`},
            'aria-label': `Remove the ${language.name} ${options.single} of "${row.name}"`,
            onclick: () => removeRecord(row, language)}, 'Remove own'));
      }
      // A language that falls back takes a file of its own by a drop here.
      const slot = dropZone({
        label: `Import the ${language.name} ${options.single} of "${row.name}"`,
        key: `drop:${row.name}:${language.id}`, className: 'slot falls-back',
        onFiles: (files) => importFiles(files, row.name, String(language.id)),
      });
      slot.dataset.lang = String(language.id);
      slot.prepend(el('p', {class: 'fallback'}, el('strong', {}, language.name),
        el('span', {class: 'mark'}, 'falls back to neutral')));
      return slot;
    });
    return el('article', {class: 'card', role: 'listitem', dataset: {name: row.name}},
      el('h3', {}, row.name, row.kind ? el('span', {class: 'kind'}, ` ${row.kind}`) : null),
      el('div', {class: 'slots'}, neutral, languages),
      el('div', {class: 'card-buttons'},
        el('button', {type: 'button', class: 'small', dataset: {key: `rename:${row.name}`},
          'aria-label': `Rename "${row.name}"`, onclick: () => rename(row)}, 'Rename'),
        el('button', {type: 'button', class: 'small danger', dataset: {key: `remove:${row.name}`},
          'aria-label': `Remove "${row.name}"`, onclick: () => removeRecord(row)}, 'Remove')));
  }

  function turnPage(step) {
    const offset = state.offset + step * options.pageSize;
    if (!state.data || offset < 0 || offset >= state.data.total) return;
    state.offset = offset;
    refresh().catch((error) => failure(`loading the ${options.noun}`, error));
  }

  function languageName(id) {
    const named = context.languages.find((entry) => String(entry.id) === id);
    return named ? named.name : `language ${id}`;
  }

  // A language's own item keeps the neutral item's extension; say so before
  // sending a file the library would refuse.
  function wrongExtension(file, recordName, language) {
    const row = language && state.data.rows.find((entry) => entry.name === recordName);
    if (!row || extension(row.file) === extension(file.name)) return false;
    notify('error', `Not imported: the ${languageName(language)} ${options.single} of ` +
      `"${recordName}" must be a ${extension(row.file)} file like its neutral one ` +
      `(${row.file}), and ${file.name} is not.`);
    return true;
  }

  async function importFiles(files, name, language) {
    for (const file of files) {
      const recordName = name || baseName(file.name);
      if (wrongExtension(file, recordName, language)) continue;
      const where = language ? `for ${languageName(language)}` : 'as the neutral item';
      try {
        await upload(`${options.base}${query(parameters({name: recordName,
          lang: language, filename: file.name}))}`, file);
        info(`Imported ${file.name} as "${recordName}" ${where}.`);
      } catch (error) {
        failure(`importing ${file.name} as "${recordName}" ${where}`, error);
      }
    }
    importName.value = '';
    await refresh().catch((error) => failure(`loading the ${options.noun}`, error));
  }

  async function rename(row) {
    const to = await askName(`Rename "${row.name}"`, 'New name', row.name);
    if (to === null) return;
    try {
      await send('POST', `${options.base}/rename${query(options.extra())}`,
        {...options.extra(), from: row.name, to});
      info(`Renamed "${row.name}" to "${to}".`);
      await refresh();
    } catch (error) {
      failure(`renaming "${row.name}" to "${to}"`, error);
    }
  }

  // Without a language, the record and every language's own item; with
  // one, that language's own item only, so that it falls back again.
  async function removeRecord(row, language) {
    const which = language ? {name: row.name, lang: language.id} : {name: row.name};
    const what = language ? `the ${language.name} ${options.single} of "${row.name}"`
      : `"${row.name}"`;
    let preview;
    try {
      preview = await get(`${options.base}/removal${query(parameters(which))}`);
    } catch (error) {
      failure(`finding what removing ${what} deletes`, error);
      return;
    }
    const body = [el('p', {}, preview.files.length ? 'These files will be deleted:'
      : 'No stored file goes with it.'),
    el('ul', {class: 'cascade'}, preview.files.map((file) => el('li', {}, el('code', {}, file))))];
    if (!(await confirm(`Remove ${what}?`, body))) return;
    try {
      const result = await remove(`${options.base}${query(parameters(which))}`);
      const deleted = result.deleted || preview.files;
      info(`Removed ${what}${deleted.length ? `; deleted ${deleted.join(', ')}` : ''}.`);
      await refresh();
    } catch (error) {
      failure(`removing ${what}`, error);
    }
  }

  return {refresh};
}
