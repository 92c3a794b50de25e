// Check: rvres check's report, each problem linked to the page of its item.
import {get} from './api.js';
import {el, pageLink, show} from './dom.js';

// The page and parameters that show an item of the report.
function itemLink(item) {
  const lang = item.lang === undefined || item.lang === null ? {} : {lang: item.lang};
  switch (item.kind) {
    case 'text': return pageLink('texts', {q: item.name});
    case 'image': return pageLink('images', {q: item.name, ...lang});
    case 'file': return pageLink('files', {category: item.category || '', q: item.name});
    case 'genius': return pageLink('genius', {group: item.group || item.name});
    case 'language': return pageLink('overview');
    default: return null;
  }
}

export function mount(container) {
  async function refresh() {
    const {problems} = await get('/api/check');
    const items = problems.map((problem) => {
      const href = problem.item ? itemLink(problem.item) : null;
      return el('li', {class: `problem ${problem.severity}`},
        el('span', {class: 'severity'}, problem.severity), ' ',
        el('span', {class: 'message'}, problem.message),
        problem.kind ? el('span', {class: 'problem-kind'}, ` [${problem.kind}]`) : null,
        href ? [' ', el('a', {href}, `show ${problem.item.kind} "${problem.item.name}"`)] : null);
    });
    show(container,
      el('h2', {}, 'Check'),
      problems.length === 0
        ? el('p', {class: 'ok'}, 'check finds no problem.')
        : [el('p', {}, `${problems.length} problem${problems.length === 1 ? '' : 's'} found:`),
          el('ul', {class: 'problems'}, items)]);
  }
  return {refresh};
}
