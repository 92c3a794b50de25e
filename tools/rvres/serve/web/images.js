// Images: the gallery of the image catalogue.
import {picture} from './gallery.js';
import {query} from './dom.js';
import {mountRecords} from './records.js';

export function mount(container, params, context) {
  return mountRecords(container, params, context, {
    view: 'images', title: 'Images', noun: 'images', single: 'picture', base: '/api/images',
    pageSize: 60,
    extra: () => ({}),
    item: (row, entry, language) => picture({
      src: `/api/images/content${query({name: row.name, lang: language ? language.id : ''})}`,
      file: entry.file, viewable: entry.viewable,
      alt: `${row.name}${language ? ` in ${language.name}` : ', neutral'}`,
    }),
  });
}
