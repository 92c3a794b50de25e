// Genius groups: per group, one card per image name with each language's
// picture. A language without a picture of that name takes one by a drop on
// its place; a new name comes in through the import zone.
import {get, upload} from './api.js';
import {el, go, keepingFocus, query, show} from './dom.js';
import {baseName, dropZone, picture} from './gallery.js';
import {failure, info} from './notices.js';

export function mount(container, params, context) {
  const chosen = params.get('group') || '';
  let group = chosen;

  async function importFiles(files, name, language) {
    for (const file of files) {
      const imageName = name || baseName(file.name);
      const where = `"${imageName}" of ${group} for ${language.name}`;
      try {
        await upload(`/api/images${query({group, lang: language.id, name: imageName,
          filename: file.name})}`, file);
        info(`Imported ${file.name} as ${where}.`);
      } catch (error) {
        failure(`importing ${file.name} as ${where}`, error);
      }
    }
    await refresh().catch((error) => failure('loading the Genius group', error));
  }

  function slot(name, language, row) {
    if (row) {
      return el('figure', {class: 'slot own', dataset: {lang: language.id}},
        picture({src: `/api/genius/content${query({group, name, lang: language.id})}`,
          file: row.file, viewable: row.viewable, alt: `${name} in ${language.name}`}),
        el('figcaption', {}, el('strong', {}, language.name), ` ${row.file}`));
    }
    const zone = dropZone({label: `Import the ${language.name} picture "${name}" of ${group}`,
      key: `drop:${name}:${language.id}`, className: 'slot falls-back',
      onFiles: (files) => importFiles(files, name, language)});
    zone.dataset.lang = String(language.id);
    zone.prepend(el('p', {class: 'fallback'}, el('strong', {}, language.name),
      el('span', {class: 'mark'}, 'no picture')));
    return zone;
  }

  const select = el('select', {id: 'genius-group'});
  select.addEventListener('change', () => go('genius', {group: select.value}));
  const importName = el('input', {type: 'text', id: 'genius-import-name',
    placeholder: 'the file name without extension'});
  const importLanguage = el('select', {id: 'genius-import-lang'});
  const zone = dropZone({label: 'Import a picture into the group', key: 'genius-import',
    className: 'import-zone', onFiles: (files) => importFiles(files, importName.value.trim(),
      context.languages.find((entry) => String(entry.id) === importLanguage.value))});
  zone.prepend(el('p', {}, 'Drop a picture here to import it into the group, or '));
  const cards = el('div', {class: 'cards', role: 'list'});
  const parts = el('div', {},
    el('form', {class: 'toolbar', onsubmit: (event) => event.preventDefault()},
      el('label', {for: 'genius-group'}, 'Group'), select),
    el('form', {class: 'toolbar import', onsubmit: (event) => event.preventDefault()},
      el('label', {for: 'genius-import-name'}, 'Import as name'), importName,
      el('label', {for: 'genius-import-lang'}, 'for'), importLanguage, zone),
    cards);
  const empty = el('p', {}, 'The project has no Genius group.');
  show(container, el('h2', {}, 'Genius groups'), parts);

  async function refresh() {
    const {groups} = await get('/api/genius');
    parts.hidden = groups.length === 0;
    if (groups.length === 0) {
      container.append(empty);
      return;
    }
    empty.remove();
    group = groups.some((entry) => entry.name === chosen) ? chosen : groups[0].name;
    show(select, groups.map((entry) => el('option', {value: entry.name},
      `${entry.name} (${entry.images} image${entry.images === 1 ? '' : 's'})`)));
    select.value = group;
    const language = importLanguage.value;
    show(importLanguage, context.languages.map((entry) =>
      el('option', {value: entry.id}, entry.name)));
    if (language) importLanguage.value = language;

    // One request per language; a name missing in a language shows so.
    const perLanguage = await Promise.all(context.languages.map((entry) =>
      get(`/api/genius/images${query({group, lang: entry.id, offset: 0, limit: 1000})}`)
        .then((data) => [entry, new Map(data.rows.map((row) => [row.name, row]))])));
    const names = [...new Set(perLanguage.flatMap(([, rows]) => [...rows.keys()]))];
    cards.setAttribute('aria-label', `Genius group ${group}`);
    keepingFocus(cards, () => show(cards, names.length === 0
      ? el('p', {}, 'The group has no image.')
      : names.map((name) => el('article', {class: 'card', role: 'listitem', dataset: {name}},
        el('h3', {}, name),
        el('div', {class: 'slots'},
          perLanguage.map(([entry, rows]) => slot(name, entry, rows.get(name))))))));
  }
  return {refresh};
}
