// Files: the resource files of one category, sound and video playable in the
// page, documents and other files to download.
import {el, go, query} from './dom.js';
import {mountRecords} from './records.js';

const categories = [['all', 'All categories'], ['audio', 'Audio'], ['video', 'Video'],
  ['document', 'Documents'], ['other', 'Other files']];

export function mount(container, params, context) {
  const category = categories.some(([id]) => id === params.get('category'))
    ? params.get('category') : 'all';
  const choice = el('select', {id: 'files-category'},
    categories.map(([id, label]) => el('option', {value: id}, label)));
  choice.value = category;
  choice.addEventListener('change', () => go('files', {category: choice.value}));

  return mountRecords(container, params, context, {
    view: 'files', title: 'Files', noun: 'files', single: 'file', base: '/api/files',
    pageSize: 60,
    // Without a category the list has them all and an import takes its file name's.
    extra: () => (category === 'all' ? {} : {category}),
    controls: [el('label', {for: 'files-category'}, 'Category'), choice],
    item: (row, entry, language) => {
      const where = {name: row.name, lang: language ? language.id : ''};
      const label = `${row.name}${language ? ` in ${language.name}` : ', neutral'}`;
      const src = `/api/files/content${query(where)}`;
      const download = el('a', {href: `/api/files/content${query({...where, download: 1})}`,
        download: entry.file || row.file, class: 'download'}, `Download ${entry.file || row.file}`);
      const kind = entry.kind || row.kind;
      if (kind === 'audio') {
        return el('div', {class: 'media'},
          el('audio', {controls: true, preload: 'none', src, 'aria-label': label}), download);
      }
      if (kind === 'video') {
        return el('div', {class: 'media'},
          el('video', {controls: true, preload: 'metadata', src, 'aria-label': label}), download);
      }
      return el('div', {class: 'media'}, download);
    },
  });
}
